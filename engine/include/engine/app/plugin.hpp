// Plugins: a plugin is any type with `void build(App&)`. App::add_plugin runs build at
// once, so later plugins see what earlier ones inserted; adding the same plugin type
// twice is a fatal error. Deriving from Plugin is optional.
#pragma once

namespace engine {

class App;

struct Plugin {
    virtual ~Plugin() = default;
    virtual void build(App& app) = 0;
};

}  // namespace engine
