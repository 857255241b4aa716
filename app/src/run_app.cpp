#include "vorrel_games/run_app.hpp"

namespace vorrel_games {

int run_app() { return 0; }

}  // namespace vorrel_games
