#include "Form8.h"
