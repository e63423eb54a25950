// The payments page is the receipts page with payments set (u_ckjzbtongji.cpp).
#include "u_rkjzbtongji.h"
