// Opens tiletune.js: the module factory lives inside a function whose source
// text the page hands to its worker (see cmake/web_site.cmake).
function tiletuneCore() {
