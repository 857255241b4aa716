// The application layer: App, plugins, schedules, run conditions, states, time, logging.
#pragma once

#include "engine/app/app.hpp"
#include "engine/app/frame_stats.hpp"
#include "engine/app/log.hpp"
#include "engine/app/plugin.hpp"
#include "engine/app/schedule.hpp"
#include "engine/app/state.hpp"
#include "engine/app/time.hpp"
