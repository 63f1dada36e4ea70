// scrapvolt-mkdata DIR: writes the demo data set.
int main()
{
    return 0;
}
