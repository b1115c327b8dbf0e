#pragma once
// Text and culture services of the engine: include this for all of them.

#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Collation.h"
#include "engine/text/Culture.h"
#include "engine/text/Format.h"
#include "engine/text/Letters.h"
