// The application tests' shared fixtures (fake monitor, view factories,
// launch and disposal of a delegate, snapshots on a background), built into
// this test program as well.
#include "app/AppFixtures.cpp"
