.pragma library

// Role values of a user profile, in increasing order of access.
var None = 0
var Default = 1
var EarlyAccess = 2
var Beta = 3
var Temp = 4
var Test = 5
var Dev = 6
