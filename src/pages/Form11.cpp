#include "Form11.h"
