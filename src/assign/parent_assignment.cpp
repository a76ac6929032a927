#include "assign/parent_assignment.h"
