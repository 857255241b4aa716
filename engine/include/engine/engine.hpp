// The engine's umbrella header.
#pragma once
