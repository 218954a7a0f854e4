// A program with a version of its own compiled in; the tests put it beside the plug-in as the
// product program so the about page has a version to read that differs from the fallback.
int main()
{
    return 0;
}
