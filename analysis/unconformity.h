// Erosional truncation: where a later step's wave erosion removed whole
// layers (facies "eroded"), the deposit that now rests on the gap has an
// unconformity at its base. The surface follows time line f - 1 at node n,
// which then coincides with the top of the surviving layer below the gap.
#pragma once

// 1 when cell (f, n), f >= 1, has a deposit and layer f - 1 at node n was
// removed by erosion.
int IsTruncatedBase(int f, int n);
