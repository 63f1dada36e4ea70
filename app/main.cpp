// Entry point of the scrapvolt executable.
#include "app/YEntry.h"

int main(int argc, char** argv)
{
    return AppMain(argc, argv) ? 0 : 1;
}
