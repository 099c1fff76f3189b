// The application tests' shared fixtures, built into this test program as well.
#include "app/AppFixtures.cpp"
