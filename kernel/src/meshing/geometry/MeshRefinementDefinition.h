#pragma once

#include "fem/MeshRefinementDefinition.h"
