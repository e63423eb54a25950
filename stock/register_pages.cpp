// The stock subsystem's page forms, registered with the main window's page
// host. The product and company bases are modal pickers, not pages.
void RegisterStockPages() {}
