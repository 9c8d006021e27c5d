/*
 * Runs GoogleTest's tests under a QApplication that counts event deliveries; the environment is
 * set up first because Qt reads it and argv when the application is constructed.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "support/PictureFaces.h"
#include "support/ProcessState.h"
#include "support/SkipReport.h"
#include "support/TestApplication.h"
#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
  VelmoraTestEnvironment(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  testsupport::ReportSkippedTests();
  testsupport::CheckNamedFacesFirst();
  testsupport::KeepProcessState();
  testsupport::TestApplication<QApplication> app(argc, argv);
  return RUN_ALL_TESTS();
}
