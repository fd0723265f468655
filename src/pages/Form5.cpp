#include "Form5.h"
