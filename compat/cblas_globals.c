/* cblas_globals.c: the two data objects of the standard CBLAS ABI, once per library. Programs
 * built for the reference CBLAS (its testers among them) link against them, and may define them
 * themselves. RowMajorStrg is set only while cblas_xerbla reports on a row-major call;
 * CBLAS_CallFromC is never set here (our reporters need no such flag) and stays 0. */
__attribute__((visibility("default"))) int RowMajorStrg = 0;
__attribute__((visibility("default"))) int CBLAS_CallFromC = 0;
