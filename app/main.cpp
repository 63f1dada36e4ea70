// Entry point of the scrapvolt executable.
#include "core/YEntry.h"

int main(int argc, char** argv)
{
    return AppMain(argc, argv) ? 0 : 1;
}
