// The application test fixtures, compiled into this test program as well.
#include "app/AppFixtures.cpp"
