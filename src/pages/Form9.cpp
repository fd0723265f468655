#include "Form9.h"
