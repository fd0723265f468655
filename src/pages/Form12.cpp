#include "Form12.h"
