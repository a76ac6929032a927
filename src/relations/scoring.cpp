#include "relations/scoring.h"
