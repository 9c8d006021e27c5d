#pragma once
// Start-up of the control kit in the main program: the shared controls draw
// in the language of g_LanguageType.

void InstallVelmoraControlHooks();
