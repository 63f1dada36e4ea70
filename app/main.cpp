// Entry point of the scrapvolt executable.
#include "app/YEntry.h"

int main(int argc, char** argv)
{
    return AppMain(argc, argv) == kAppRunEnded ? 0 : 1;
}
