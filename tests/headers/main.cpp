// The header test's program: the test is that it compiles and links.
int main() { return 0; }
