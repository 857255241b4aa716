// Family sync library.
