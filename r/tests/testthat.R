library(testthat)
library(morvanti)

test_check("morvanti")
