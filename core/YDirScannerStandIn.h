#pragma once
// Stand-in for the directory scanner that the application object holds, to
// be replaced by the scanner itself; not to be grown here.

class YApp;

class YDirScanner {
public:
    explicit YDirScanner(YApp*) {}
};
