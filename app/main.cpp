// Entry point of the scrapvolt executable.
int main()
{
    return 0;
}
