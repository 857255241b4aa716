// The engine's umbrella header.
#pragma once

#include "engine/app.hpp"
#include "engine/ecs.hpp"
