// Precompiled for the test programs: GoogleTest, GoogleMock and the view set.
#pragma once
#include "Widgets.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
