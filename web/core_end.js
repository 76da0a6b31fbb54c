// Closes tiletune.js: the function returns the module factory.
return createTiletune;
}
