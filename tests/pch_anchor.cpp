// The program the shared precompiled headers are built for: the test programs
// reuse its headers, so it is compiled as they are, as an executable.
int main() { return 0; }
