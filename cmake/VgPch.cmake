# vg_engine_pch(TARGET [TESTS]): precompiles the engine's headers (and GoogleTest's with
# TESTS) for every source of TARGET. Screen files include most of the engine, and
# parsing it again for each file is a good part of what a file costs to compile.
set(VG_ENGINE_PCH_HEADERS
  <algorithm> <functional> <map> <memory> <optional> <string> <string_view> <tuple>
  <unordered_map> <vector>
  <fmt/format.h>
  <engine/app.hpp> <engine/ecs.hpp> <engine/ecs/hierarchy.hpp> <engine/ecs/observer.hpp>
  <engine/assets/asset_server.hpp> <engine/assets/assets.hpp>
  <engine/platform/button_input.hpp> <engine/platform/keyboard.hpp>
  <engine/platform/mouse.hpp> <engine/platform/pacing.hpp> <engine/platform/touch.hpp>
  <engine/platform/window.hpp>
  <engine/ui/node.hpp> <engine/ui/pointer_events.hpp> <engine/ui/ui_plugin.hpp>)

function(vg_engine_pch target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(ARG_TESTS)
    target_precompile_headers(${target} PRIVATE ${VG_ENGINE_PCH_HEADERS} <gtest/gtest.h>)
  else()
    target_precompile_headers(${target} PRIVATE ${VG_ENGINE_PCH_HEADERS})
  endif()
endfunction()

# ccache caches compiles that use a precompiled header only with this sloppiness.
foreach(lang C CXX)
  if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "ccache$")
    set(CMAKE_${lang}_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
        ${CMAKE_${lang}_COMPILER_LAUNCHER})
  endif()
endforeach()
