// Behaviour the library adds to the internet classes' mail message and POP3 client.
