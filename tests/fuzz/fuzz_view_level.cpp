// fuzz_view_level.cpp: libFuzzer target over the view-level functions (tarn_blas_*) in real and
// complex double precision, levels 1 to 3, full, band and packed storage. The fuzzer's bytes
// pick the function, selectors, scalars, view shapes (conforming or not), strides, leading
// dimensions, bandwidths and element values. Every call runs twice with the reals it must not
// read poisoned by two different NaNs (stride gaps, row ends short of the leading dimension,
// the other triangle, outside the band, a unit or Hermitian diagonal) and must: stay inside
// its operands' exactly sized buffers (AddressSanitizer), give the same results both times,
// write nothing it must not, report once through tarn_error exactly when it returns an error,
// and then have written nothing (rot and rotm alone run on the common length first).
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.hpp"
#include "tarnblas.h"

namespace fuzz {
namespace {
// Shared by the error handler, which adds one per report, and check(), which sets it to zero
// before each of the two runs and reads it after.
int received = 0;
}
// Returns a reference so that check() can clear the count as well as read it.
int &reports() { return received; }
}  // namespace fuzz

// The program's own error handler: libtarnblas binds its tarn_error import to this one.
extern "C" __attribute__((visibility("default"))) void tarn_error(const char *, const char *, int, int) {
  // The handler ignores its arguments and returns, so the library call goes on to deliver its
  // return code, and check() can hold that code against the count.
  ++fuzz::reports();
}

namespace {

using R = double;
using fuzz::operand;
using fuzz::role;
using fuzz::selector;

// How one operand is laid out: a vector (size, stride), a matrix (rows, cols, ld, roles) or a
// packed triangle (count); width 2 for complex.
struct layout {
  // Tells how a, b and ld are read: a vector has size a and stride b, a matrix a rows and b
  // columns with leading dimension ld, and a packed triangle just a count in a. Fields that a kind
  // does not use are set to 0.
  enum { vec, mat, packed } kind;
  std::size_t a, b, ld;
  int width;
  // Only matrices consult this; vectors and packed triangles get their roles from operand::vector
  // and operand::packed.
  selector which = fuzz::every;
};

// The operands of one run, with views of every kind on each.
struct operands {
  // Held by pointer because an operand can be neither copied nor moved, and a growing std::vector
  // would need one or the other. The views below point into these heap blocks, so they are valid
  // only as long as this struct lives.
  std::vector<std::unique_ptr<operand<R>>> op;
  // Index k means the same operand in all four view lists and in op. Only the view that fits the
  // operand's kind and width is meaningful, and each call must pick that one.
  std::vector<tarn_vec_d> v;
  std::vector<tarn_vec_z> vz;
  std::vector<tarn_mat_d> m;
  std::vector<tarn_mat_z> mz;
  // For packed triangles, which the library takes as a bare pointer instead of a view.
  R *p(std::size_t k) { return op[k]->data; }
};

// Allocates the operands in the order of `shape` and sets their roles, but leaves the reals
// uninitialised: check() must fill them before any call. Calling it twice with one shape gives two
// runs with equal spans and roles, which compare_runs relies on when it uses run a's roles for
// both.
void build(operands &o, const std::vector<layout> &shape) {
  for (const layout &l : shape) {
    o.op.push_back(std::make_unique<operand<R>>());
    operand<R> &b = *o.op.back();
    if (l.kind == layout::vec) {
      b.vector(l.a, l.b, l.width);
    } else if (l.kind == layout::mat) {
      b.matrix(l.a, l.b, l.ld, l.width, l.which);
    } else {
      b.packed(l.a, l.width);
    }
    // All four views are made whatever the kind is, which keeps the lists in step with op. The
    // complex ones take the same pointer to reals; sizes, strides and leading dimensions count
    // elements, not reals.
    o.v.push_back({l.a, l.b, b.data});
    o.vz.push_back({l.a, l.b, b.data});
    o.m.push_back({l.a, l.b, l.ld, b.data});
    o.mz.push_back({l.a, l.b, l.ld, b.data});
  }
}

// Runs `call` (the function's code; it may store scalar results in res[0..1]) on two copies of
// the operands and holds it to the rules above.
void check(FuzzedDataProvider &in, const std::vector<layout> &shape,
           const std::function<int(operands &, R *)> &call, bool writes_before_checking = false) {
  // Printed before anything is allocated or called, so the shapes are on stderr even if the call
  // itself crashes.
  if (std::getenv("FUZZ_SHOW")) {  // reproducing a failure: name the operands' shapes
    for (const layout &l : shape)
      std::fprintf(stderr, "%s %zu %zu ld %zu width %d\n",
                   l.kind == layout::vec   ? "vector"
                   : l.kind == layout::mat ? "matrix"
                                           : "packed",
                   l.a, l.b, l.ld, l.width);
  }
  operands a, b;
  build(a, shape);
  build(b, shape);
  // Run a must be filled first: it takes its values from the input, and b then copies its
  // elements. A second draw from the input would give b other values and make every comparison
  // pointless.
  for (std::size_t k = 0; k < shape.size(); ++k) {
    a.op[k]->fill(in);
    b.op[k]->fill_like(*a.op[k]);
  }
  // Taken after the fill and before the first call, to tell whether a rejected call wrote. Run a's
  // copy is enough, since compare_runs ties b's reals to a's.
  std::vector<std::vector<R>> before;
  for (auto &p : a.op) before.push_back(p->copy());
  // Both start from the same value, so a call that stores no scalar result, or stores just one,
  // still compares equal.
  R res_a[2] = {7, 7}, res_b[2] = {7, 7};
  fuzz::reports() = 0;
  const int code_a = call(a, res_a);
  // Saved here because the counter is cleared again for the second run.
  const int reports_a = fuzz::reports();
  fuzz::reports() = 0;
  const int code_b = call(b, res_b);
  // Once both runs are known to agree, the two checks that follow need to look only at run a.
  if (code_a != code_b || reports_a != fuzz::reports()) fuzz::fail("the poison changed the outcome");
  if (code_a != 0 && reports_a != 1) fuzz::fail("an error return without exactly one report");
  if (code_a == 0 && reports_a != 0) fuzz::fail("a report on a successful call");
  // Compares bytes, not values: a NaN result may be legitimate, since elements and scalars can be
  // NaN or infinite, but == would call it unequal to itself. A poison that leaks into the result
  // shows because the two NaNs differ in their bits.
  if (std::memcmp(res_a, res_b, sizeof res_a) != 0) fuzz::fail("a result depends on a real it must not read");
  for (std::size_t k = 0; k < shape.size(); ++k)
    fuzz::compare_runs(*a.op[k], *b.op[k], code_a != 0, writes_before_checking, before[k]);
}

// ---- Shapes and arguments from the fuzzer's bytes ----

std::size_t dim(FuzzedDataProvider &in) { return in.ConsumeIntegralInRange<std::size_t>(0, 9); }
// A stride above 1 leaves gaps that get poisoned. For example, 4 complex elements at stride 3 span
// ((4 - 1) * 3 + 1) * 2 = 20 reals, of which 8 are elements and 12 must stay untouched.
std::size_t pick_stride(FuzzedDataProvider &in) { return in.ConsumeIntegralInRange<std::size_t>(1, 3); }
// Braces evaluate from left to right, so the size is drawn before the stride and a saved input
// always rebuilds the same shape. The same holds for the operand lists passed to check().
layout vec(FuzzedDataProvider &in, int w = 1) { return {layout::vec, dim(in), pick_stride(in), 0, w}; }
// The leading dimension is never below the column count. With 3 rows, 4 columns and ld 6, a real
// matrix spans 2 * 6 + 4 = 16 reals: the first two rows end in 2 poisoned reals, and the last row
// has no tail at all.
layout mat(FuzzedDataProvider &in, int w = 1, selector which = fuzz::every) {
  const std::size_t r = dim(in), c = dim(in);
  return {layout::mat, r, c, c + in.ConsumeIntegralInRange<std::size_t>(0, 2), w, std::move(which)};
}
// A square matrix most of the time (what the triangular and symmetric functions accept).
layout square(FuzzedDataProvider &in, int w, selector which) {
  // One value in eight draws the column count separately, which may still happen to equal n; the
  // others reuse n.
  const std::size_t n = dim(in), c = in.ConsumeIntegralInRange<int>(0, 7) == 0 ? dim(in) : n;
  return {layout::mat, n, c, c + in.ConsumeIntegralInRange<std::size_t>(0, 2), w, std::move(which)};
}
// A vector of exactly n elements: the packed functions check nothing, and trust the caller to
// give every vector the order N (the size of x).
layout vec_n(FuzzedDataProvider &in, std::size_t n, int w = 1) {
  return {layout::vec, n, pick_stride(in), 0, w};
}
// A vector of n elements, n from the fuzzer or, mostly, the one given.
layout vec_of(FuzzedDataProvider &in, std::size_t n, int w = 1) {
  // The occasional free size gives the checked functions lengths that do not fit the matrix.
  // Packed functions must use vec_n instead.
  const std::size_t size = in.ConsumeIntegralInRange<int>(0, 7) == 0 ? dim(in) : n;
  return {layout::vec, size, pick_stride(in), 0, w};
}
CBLAS_TRANSPOSE trans(FuzzedDataProvider &in) {
  // The last entry is none of the CBLAS transpose values, so calls also meet an invalid selector.
  // check() does not demand a particular outcome for it, only that the return code, the reports
  // and the writes agree.
  const CBLAS_TRANSPOSE t[] = {CblasNoTrans, CblasTrans, CblasConjTrans, CBLAS_TRANSPOSE(0)};
  return t[in.ConsumeIntegralInRange<int>(0, 3)];
}
CBLAS_UPLO uplo(FuzzedDataProvider &in) { return in.ConsumeBool() ? CblasUpper : CblasLower; }
CBLAS_DIAG diag(FuzzedDataProvider &in) { return in.ConsumeBool() ? CblasNonUnit : CblasUnit; }
CBLAS_SIDE side(FuzzedDataProvider &in) { return in.ConsumeBool() ? CblasLeft : CblasRight; }
// Draws from the same set as the elements: 0, -0, infinity, NaN, or a multiple of 1/8 from -8 to 8
// (a drawn 20 becomes 2.5).
R scalar(FuzzedDataProvider &in) { return operand<R>::value(in); }
tarn_cplx_z cscalar(FuzzedDataProvider &in) { return {scalar(in), scalar(in)}; }

// The triangle a selector keeps (uplo), without the diagonal (unit), without the diagonal's
// imaginary part (Hermitian, read) or with it write-only (Hermitian, updated: set to zero).
enum class diagonal { read, unread, real_read, real_updated };
// The order of the tests matters: the other triangle is ruled out first, then everything off the
// diagonal is kept, so the last tests concern the diagonal alone. For a 3 x 3 lower triangle with
// an unread diagonal, 3 of the 9 elements remain.
selector triangle(CBLAS_UPLO u, diagonal d) {
  return [u, d](std::size_t i, std::size_t j, int p) {
    if (u == CblasUpper ? j < i : j > i) return role::outside;
    if (i != j) return role::element;
    if (d == diagonal::unread) return role::outside;
    if (p == 1 && d == diagonal::real_read) return role::outside;
    if (p == 1 && d == diagonal::real_updated) return role::write_only;
    return role::element;
  };
}
// A band stored densely: kl below the diagonal, ku above.
selector band(std::size_t kl, std::size_t ku) {
  // The larger index is always the one subtracted from, because the indices are unsigned and a
  // negative difference would wrap to a huge number. With kl = 1 and ku = 2, row 3 keeps columns 2
  // to 5.
  return [kl, ku](std::size_t i, std::size_t j, int) {
    return (j >= i ? j - i <= ku : i - j <= kl) ? role::element : role::outside;
  };
}
// One bandwidth serves both sides, since the triangle already rules out the side that is not
// stored. The inner selector is captured by value, so the result can outlive this function.
selector triangular_band(CBLAS_UPLO u, std::size_t k, diagonal d) {
  const selector t = triangle(u, d);
  return [t, k](std::size_t i, std::size_t j, int p) {
    return (j >= i ? j - i : i - j) <= k ? t(i, j, p) : role::outside;
  };
}
// One of n and n + 1 is even, so the division is exact: n = 4 gives 10 and n = 0 gives an empty
// block.
std::size_t packed_count(std::size_t n) { return n * (n + 1) / 2; }

// What each case of the switch below calls, for the message of a failed check.
const char *const call_names[] = {"ddot",
                                  "daxpy",
                                  "dcopy / dswap",
                                  "drot / drotm",
                                  "dscal, dnrm2, dasum, idamax",
                                  "zdotu / zdotc",
                                  "zaxpy / zcopy / zswap",
                                  "zscal / zdscal, dznrm2, dzasum, izamax",
                                  "dgemv",
                                  "dgbmv",
                                  "dsymv / dsbmv",
                                  "dspmv",
                                  "dtrmv / dtrsv",
                                  "dtbmv / dtbsv",
                                  "dtpmv / dtpsv",
                                  "dger",
                                  "dsyr / dsyr2",
                                  "dspr / dspr2",
                                  "zgemv",
                                  "zhemv / zhbmv",
                                  "zhpmv",
                                  "ztrmv / ztrsv",
                                  "zgeru / zgerc",
                                  "zher / zher2",
                                  "zhpr / zhpr2",
                                  "dgemm",
                                  "zgemm",
                                  "dsymm / zhemm",
                                  "dsyrk / dsyr2k",
                                  "zherk / zher2k",
                                  "dtrmm / dtrsm",
                                  "ztrmm / ztrsm"};

}  // namespace

// Draws the arguments common to many cases first, then the case, then its shapes; check() draws
// the element values last. Changing the order or number of draws changes what saved inputs mean.
// When the bytes run out the provider returns the low end of each range, so an empty input runs
// ddot on two empty vectors.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider in(bytes, size);
  const R alpha = scalar(in), beta = scalar(in);
  const tarn_cplx_z za = cscalar(in), zb = cscalar(in);
  const CBLAS_UPLO u = uplo(in);
  const CBLAS_TRANSPOSE t = trans(in), t2 = trans(in);
  const CBLAS_DIAG d = diag(in);
  const CBLAS_SIDE s = side(in);
  // Chooses between the two functions, or groups of functions, that share a case.
  const bool alt = in.ConsumeBool();
  // A unit diagonal is taken as ones without being read, so it is poisoned like the other
  // triangle.
  const diagonal tri_diag = d == CblasUnit ? diagonal::unread : diagonal::read;
  // The upper bound must match the last index of call_names and the last case of the switch, which
  // is `default`.
  const int which_call = in.ConsumeIntegralInRange<int>(0, 31);
  fuzz::current_call() = call_names[which_call];
  switch (which_call) {
    // ---- Level 1, real ----
    case 0:
      check(in, {vec(in), vec(in)}, [](operands &o, R *r) { return tarn_blas_ddot(&o.v[0], &o.v[1], r); });
      break;
    case 1:
      check(in, {vec(in), vec(in)},
            [=](operands &o, R *) { return tarn_blas_daxpy(alpha, &o.v[0], &o.v[1]); });
      break;
    case 2:
      check(in, {vec(in), vec(in)}, [=](operands &o, R *) {
        return alt ? tarn_blas_dcopy(&o.v[0], &o.v[1]) : tarn_blas_dswap(&o.v[0], &o.v[1]);
      });
      break;
    case 3: {
      // The first entry is the rotm flag, whose valid values are -2 to 1; it decides which of the
      // four matrix entries after it are used.
      const R P[5] = {R(in.ConsumeIntegralInRange<int>(-2, 1)), alpha, beta, 0.5, -2};
      check(
          in, {vec(in), vec(in)},
          [=](operands &o, R *) {
            return alt ? tarn_blas_drot(&o.v[0], &o.v[1], alpha, beta) : tarn_blas_drotm(&o.v[0], &o.v[1], P);
          },
          true);
      // Lifts only the rule that a rejected call writes nothing; the gaps must still be intact and
      // both runs must still agree.
      break;
    }
    case 4:
      check(in, {vec(in)}, [=](operands &o, R *r) {
        // The order matters: the norms and the index are taken from the vector after scaling. No
        // return code is examined here, so the lambda returns 0 and any report fails the check.
        // Adding the two norms fits three results into two slots.
        tarn_blas_dscal(alpha, &o.v[0]);
        r[0] = tarn_blas_dnrm2(&o.v[0]) + tarn_blas_dasum(&o.v[0]);
        r[1] = R(tarn_blas_idamax(&o.v[0]));
        return 0;
      });
      break;
    // ---- Level 1, complex ----
    case 5:
      check(in, {vec(in, 2), vec(in, 2)}, [=](operands &o, R *r) {
        // Preset so that the copy into r is well defined even if a rejected call leaves z alone.
        tarn_cplx_z z{7, 7};
        const int code =
            alt ? tarn_blas_zdotc(&o.vz[0], &o.vz[1], &z) : tarn_blas_zdotu(&o.vz[0], &o.vz[1], &z);
        r[0] = z.re, r[1] = z.im;
        return code;
      });
      break;
    case 6: {
      const int which = in.ConsumeIntegralInRange<int>(0, 2);
      check(in, {vec(in, 2), vec(in, 2)}, [=](operands &o, R *) {
        return which == 0   ? tarn_blas_zaxpy(&za, &o.vz[0], &o.vz[1])
               : which == 1 ? tarn_blas_zcopy(&o.vz[0], &o.vz[1])
                            : tarn_blas_zswap(&o.vz[0], &o.vz[1]);
      });
      break;
    }
    case 7:
      check(in, {vec(in, 2)}, [=](operands &o, R *r) {
        if (alt) {
          tarn_blas_zscal(&za, &o.vz[0]);
        } else {
          tarn_blas_zdscal(alpha, &o.vz[0]);
        }
        r[0] = tarn_blas_dznrm2(&o.vz[0]) + tarn_blas_dzasum(&o.vz[0]);
        r[1] = R(tarn_blas_izamax(&o.vz[0]));
        return 0;
      });
      break;
    // ---- Level 2, real ----
    case 8:
      check(in, {mat(in), vec(in), vec(in)},
            [=](operands &o, R *) { return tarn_blas_dgemv(t, alpha, &o.m[0], &o.v[1], beta, &o.v[2]); });
      break;
    case 9: {
      // Either bandwidth may exceed the matrix, in which case the band reaches its edge and that
      // side has no poison. With kl = 1 and ku = 2, a transposed call stores 2 diagonals below the
      // main one and 1 above.
      const std::size_t kl = dim(in), ku = dim(in);
      // KL and KU are op(A)'s: the stored A of a transposed product has KU sub-diagonals.
      const selector stored = t == CblasNoTrans ? band(kl, ku) : band(ku, kl);
      check(in, {mat(in, 1, stored), vec(in), vec(in)}, [=](operands &o, R *) {
        return tarn_blas_dgbmv(t, kl, ku, alpha, &o.m[0], &o.v[1], beta, &o.v[2]);
      });
      break;
    }
    case 10: {
      const std::size_t k = dim(in);
      // Built before the operand list because both vectors take their length from its row count.
      const layout A = alt ? square(in, 1, triangle(u, diagonal::read))
                           : square(in, 1, triangular_band(u, k, diagonal::read));
      check(in, {A, vec_of(in, A.a), vec_of(in, A.a)}, [=](operands &o, R *) {
        return alt ? tarn_blas_dsymv(u, alpha, &o.m[0], &o.v[1], beta, &o.v[2])
                   : tarn_blas_dsbmv(u, k, alpha, &o.m[0], &o.v[1], beta, &o.v[2]);
      });
      break;
    }
    case 11: {
      // This one n sizes the triangle and both vectors, so the three fit by construction.
      const std::size_t n = dim(in);
      check(in, {{layout::packed, packed_count(n), 0, 0, 1}, vec_n(in, n), vec_n(in, n)},
            [=](operands &o, R *) { return tarn_blas_dspmv(u, alpha, o.p(0), &o.v[1], beta, &o.v[2]); });
      break;
    }
    case 12: {
      // The vector is both input and result, so its elements carry the evidence: a poisoned real
      // of A that is used in the product or solve makes them differ between the runs.
      const layout A = square(in, 1, triangle(u, tri_diag));
      check(in, {A, vec_of(in, A.a)}, [=](operands &o, R *) {
        return alt ? tarn_blas_dtrsv(u, t, d, &o.m[0], &o.v[1]) : tarn_blas_dtrmv(u, t, d, &o.m[0], &o.v[1]);
      });
      break;
    }
    case 13: {
      const std::size_t k = dim(in);
      const layout A = square(in, 1, triangular_band(u, k, tri_diag));
      check(in, {A, vec_of(in, A.a)}, [=](operands &o, R *) {
        return alt ? tarn_blas_dtbsv(u, t, d, k, &o.m[0], &o.v[1])
                   : tarn_blas_dtbmv(u, t, d, k, &o.m[0], &o.v[1]);
      });
      break;
    }
    case 14: {
      const std::size_t n = dim(in);
      // packed() marks the whole triangle as elements, so tri_diag plays no part here, even for a
      // unit diagonal.
      check(in, {{layout::packed, packed_count(n), 0, 0, 1}, vec_n(in, n)}, [=](operands &o, R *) {
        return alt ? tarn_blas_dtpsv(u, t, d, o.p(0), &o.v[1]) : tarn_blas_dtpmv(u, t, d, o.p(0), &o.v[1]);
      });
      break;
    }
    case 15:
      check(in, {vec(in), vec(in), mat(in)},
            [=](operands &o, R *) { return tarn_blas_dger(alpha, &o.v[0], &o.v[1], &o.m[2]); });
      break;
    case 16: {
      // Drawn first because the vectors depend on its order, though it comes last in the operand
      // list and is therefore m[2]. The single-vector update leaves v[1] unused.
      const layout A = square(in, 1, triangle(u, diagonal::read));
      check(in, {vec_of(in, A.a), vec_of(in, A.a), A}, [=](operands &o, R *) {
        return alt ? tarn_blas_dsyr2(u, alpha, &o.v[0], &o.v[1], &o.m[2])
                   : tarn_blas_dsyr(u, alpha, &o.v[0], &o.m[2]);
      });
      break;
    }
    case 17: {
      const std::size_t n = dim(in);
      check(in, {vec_n(in, n), vec_n(in, n), {layout::packed, packed_count(n), 0, 0, 1}},
            [=](operands &o, R *) {
              return alt ? tarn_blas_dspr2(u, alpha, &o.v[0], &o.v[1], o.p(2))
                         : tarn_blas_dspr(u, alpha, &o.v[0], o.p(2));
            });
      break;
    }
    // ---- Level 2, complex ----
    case 18:
      check(in, {mat(in, 2), vec(in, 2), vec(in, 2)},
            [=](operands &o, R *) { return tarn_blas_zgemv(t, &za, &o.mz[0], &o.vz[1], &zb, &o.vz[2]); });
      break;
    case 19: {
      const std::size_t k = dim(in);
      // The imaginary parts of a Hermitian diagonal count as zero whatever is stored, so they are
      // poisoned and must not reach the result.
      const layout A = alt ? square(in, 2, triangle(u, diagonal::real_read))
                           : square(in, 2, triangular_band(u, k, diagonal::real_read));
      check(in, {A, vec_of(in, A.a, 2), vec_of(in, A.a, 2)}, [=](operands &o, R *) {
        return alt ? tarn_blas_zhemv(u, &za, &o.mz[0], &o.vz[1], &zb, &o.vz[2])
                   : tarn_blas_zhbmv(u, k, &za, &o.mz[0], &o.vz[1], &zb, &o.vz[2]);
      });
      break;
    }
    case 20: {
      const std::size_t n = dim(in);
      // Width 2 doubles the reals, not the count: n = 3 gives 6 elements in 12 reals.
      check(in, {{layout::packed, packed_count(n), 0, 0, 2}, vec_n(in, n, 2), vec_n(in, n, 2)},
            [=](operands &o, R *) { return tarn_blas_zhpmv(u, &za, o.p(0), &o.vz[1], &zb, &o.vz[2]); });
      break;
    }
    case 21: {
      const layout A = square(in, 2, triangle(u, tri_diag));
      check(in, {A, vec_of(in, A.a, 2)}, [=](operands &o, R *) {
        return alt ? tarn_blas_ztrsv(u, t, d, &o.mz[0], &o.vz[1])
                   : tarn_blas_ztrmv(u, t, d, &o.mz[0], &o.vz[1]);
      });
      break;
    }
    case 22:
      check(in, {vec(in, 2), vec(in, 2), mat(in, 2)}, [=](operands &o, R *) {
        return alt ? tarn_blas_zgerc(&za, &o.vz[0], &o.vz[1], &o.mz[2])
                   : tarn_blas_zgeru(&za, &o.vz[0], &o.vz[1], &o.mz[2]);
      });
      break;
    case 23: {
      // The diagonal's imaginary parts may end as the same value in both runs or keep their
      // poisons, so an update that returns early without touching A also passes.
      const layout A = square(in, 2, triangle(u, diagonal::real_updated));
      check(in, {vec_of(in, A.a, 2), vec_of(in, A.a, 2), A}, [=](operands &o, R *) {
        return alt ? tarn_blas_zher2(u, &za, &o.vz[0], &o.vz[1], &o.mz[2])
                   : tarn_blas_zher(u, alpha, &o.vz[0], &o.mz[2]);
      });
      break;
    }
    case 24: {
      const std::size_t n = dim(in);
      check(in, {vec_n(in, n, 2), vec_n(in, n, 2), {layout::packed, packed_count(n), 0, 0, 2}},
            [=](operands &o, R *) {
              return alt ? tarn_blas_zhpr2(u, &za, &o.vz[0], &o.vz[1], o.p(2))
                         : tarn_blas_zhpr(u, alpha, &o.vz[0], o.p(2));
            });
      break;
    }
    // ---- Level 3 ----
    case 25: {
      // Drawn independently of the three matrices, so many inputs do not conform and exercise the
      // error return instead of the product.
      const std::size_t k = dim(in);
      check(in, {mat(in), mat(in), mat(in)}, [=](operands &o, R *) {
        return tarn_blas_dgemm(t, t2, k, alpha, &o.m[0], &o.m[1], beta, &o.m[2]);
      });
      break;
    }
    case 26: {
      const std::size_t k = dim(in);
      check(in, {mat(in, 2), mat(in, 2), mat(in, 2)}, [=](operands &o, R *) {
        return tarn_blas_zgemm(t, t2, k, &za, &o.mz[0], &o.mz[1], &zb, &o.mz[2]);
      });
      break;
    }
    case 27: {
      // The width and the diagonal rule both follow alt, and the other two matrices take A.width,
      // so the lambda's choice between m and mz must follow alt as well.
      const layout A = square(in, alt ? 2 : 1, triangle(u, alt ? diagonal::real_read : diagonal::read));
      check(in, {A, mat(in, A.width), mat(in, A.width)}, [=](operands &o, R *) {
        return alt ? tarn_blas_zhemm(s, u, &za, &o.mz[0], &o.mz[1], &zb, &o.mz[2])
                   : tarn_blas_dsymm(s, u, alpha, &o.m[0], &o.m[1], beta, &o.m[2]);
      });
      break;
    }
    case 28: {
      const layout C = square(in, 1, triangle(u, diagonal::read));
      check(in, {mat(in), mat(in), C}, [=](operands &o, R *) {
        return alt ? tarn_blas_dsyr2k(u, t, alpha, &o.m[0], &o.m[1], beta, &o.m[2])
                   : tarn_blas_dsyrk(u, t, alpha, &o.m[0], beta, &o.m[2]);
      });
      break;
    }
    case 29: {
      // Only C is restricted to a triangle; the input matrices are elements throughout, apart from
      // their row tails. The rank-k form takes the real alpha, the rank-2k form the complex one,
      // and both take a real beta.
      const layout C = square(in, 2, triangle(u, diagonal::real_updated));
      check(in, {mat(in, 2), mat(in, 2), C}, [=](operands &o, R *) {
        return alt ? tarn_blas_zher2k(u, t, &za, &o.mz[0], &o.mz[1], beta, &o.mz[2])
                   : tarn_blas_zherk(u, t, alpha, &o.mz[0], beta, &o.mz[2]);
      });
      break;
    }
    case 30: {
      // The second matrix is overwritten with the result, and its shape is drawn without regard to
      // A or the side.
      const layout A = square(in, 1, triangle(u, tri_diag));
      check(in, {A, mat(in)}, [=](operands &o, R *) {
        return alt ? tarn_blas_dtrsm(s, u, t, d, alpha, &o.m[0], &o.m[1])
                   : tarn_blas_dtrmm(s, u, t, d, alpha, &o.m[0], &o.m[1]);
      });
      break;
    }
    // Reached only for 31, the highest value drawn; a new case needs its own number, a wider range
    // and a name in call_names.
    default: {
      const layout A = square(in, 2, triangle(u, tri_diag));
      check(in, {A, mat(in, 2)}, [=](operands &o, R *) {
        return alt ? tarn_blas_ztrsm(s, u, t, d, &za, &o.mz[0], &o.mz[1])
                   : tarn_blas_ztrmm(s, u, t, d, &za, &o.mz[0], &o.mz[1]);
      });
      break;
    }
  }
  // Zero tells libFuzzer that the input was handled normally; failed checks never get here,
  // because fail() aborts.
  return 0;
}
