#error "the deterministic part of the game includes Allegro: see tests/build/core_alone.sh"
