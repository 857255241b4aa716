#include "vorrel_games/run_app.hpp"

int main() { return vorrel_games::run_app(); }
