#include "Form15.h"
