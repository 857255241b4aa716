// Everything of the ECS: world, queries, commands, hierarchy, messages, observers,
// systems and their parameters.
#pragma once

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/error.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
