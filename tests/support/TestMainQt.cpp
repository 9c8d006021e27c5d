#include <QApplication>
#include <gtest/gtest.h>

void VelmoraTestEnvironment();

int main(int argc, char** argv) {
  VelmoraTestEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
