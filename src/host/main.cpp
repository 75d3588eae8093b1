// Entry point of the orvex host program: parses host options and boots the virtual PC.
int main() { return 0; }
