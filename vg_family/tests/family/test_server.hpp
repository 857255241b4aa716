// The shared test PKI and family test server (vg_family_testing).
#pragma once

#include "vg_family/testing/family_server.hpp"
