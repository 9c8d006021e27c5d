/*
 * Runs setting pages against a drive reached through the cloud tunnel. Set-up fills the language
 * list and makes the tunnel the link; a test then creates its project and opens a page on it.
 */
#include "pages/PageCloudTestSupport.h"

#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "comm/RegisterOps.h"
#include "pages/PageTestSupport.h"
#include "pages/catalogue/model/Catalogue.h"
#include "project/ProjectValues.h"

#include <gtest/gtest.h>

namespace pagetest {

void CloudTunnelTest::SetUp() {
  CloudRegisterTest::SetUp();
  // A fatal assertion in the base set-up leaves only that function, so the failure is checked
  // here.
  if (HasFatalFailure()) return;
  langtext::AppLanguageList().Set(LanguageRows());
  UseTunnelAsLink();
}

void CloudTunnelTest::TearDown() {
  langtext::AppLanguageList().Clear();
  CloudRegisterTest::TearDown();
}

void CloudTunnelTest::NewCloudProject(uint16_t model, int port) {
  project::ProjectValues v = project::CaptureProject();
  project::ApplyProjectDefaults(v);
  v.productLine = model < 100 ? 0 : 1;
  v.modelCode = model;
  project::ApplyModelPreset(v, devmodel::PresetForModel(model, false));
  project::CommitProject(v);
  commdlgtest::UseProject(model, port);
  g_DriveConnected = 1;
  g_ProjectModified = 0;
}

std::unique_ptr<pages::SettingPage> CloudTunnelTest::Open(const char* formClass) {
  const pages::PageDescriptor* spec = pages::FindPage(formClass);
  EXPECT_NE(spec, nullptr) << formClass;
  // EXPECT_NE does not stop the function; without this return the null would be dereferenced
  // below.
  if (spec == nullptr) return nullptr;
  // The model code is read now, so the project must be set up before the page opens.
  auto page = std::make_unique<pages::SettingPage>(*spec, g_DeviceModelCode.load());
  page->Open();
  return page;
}

}  // namespace pagetest
