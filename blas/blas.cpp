// blas.cpp: the view-level functions of every family: read the views once, check that the
// operand sizes conform (square checks first, each check on its own line, the first failure
// reported once through tarn_error), then hand the fields to exactly one raw kernel.
#include "report.hpp"
#include "tarnblas.h"

// ==== Level 1 ====
// BEGIN level-1 views
// END level-1 views

// ==== Level 2: general and symmetric/Hermitian products ====
// BEGIN level-2 products views
// END level-2 products views

// ==== Level 2: triangular products and solves ====
// BEGIN level-2 triangular views
// END level-2 triangular views

// ==== Level 2: rank-1 and rank-2 updates ====
// BEGIN level-2 updates views
// END level-2 updates views

// ==== Level 3 ====
// BEGIN level-3 gemm views
// END level-3 gemm views

// BEGIN level-3 other views
// END level-3 other views
