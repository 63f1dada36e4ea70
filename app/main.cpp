// Entry point of the scrapvolt executable.
#include "app/YEntry.h"

int main(int argc, char** argv)
{
    const int result = AppMain(argc, argv);
    return result == kAppRunEnded ? 0 : result == kAppBadChoice ? 2 : 1;
}
