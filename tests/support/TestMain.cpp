/*
 * Runs GoogleTest's tests while a QCoreApplication, which has no GUI, exists.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

void VelmoraTestEnvironment();

int main(int argc, char** argv) {
  VelmoraTestEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
