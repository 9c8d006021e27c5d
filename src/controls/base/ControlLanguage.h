#pragma once
// The interface language the shared controls draw in (0 Chinese, 1
// English). Each program installs where it keeps its language setting; until
// then the controls draw in Chinese.

#include <functional>

int ControlLanguage();
void SetControlLanguageSource(std::function<int()> source);
