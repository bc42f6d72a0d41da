// A consumer's source with a warning under -Wall (an unused variable): it builds unless
// someone else's flags make warnings errors.
int consumer_warns() {
  int unused = 1;
  return 0;
}
