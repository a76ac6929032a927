#include "assign/assignment_simulation.h"
