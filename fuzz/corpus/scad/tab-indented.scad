/*	[Shape]	*/
	// Wall thickness
	wall	=	1.2;	// [0.4:0.2:4]
	sides = 6;	//	[3:12]

	// Rounded edges
	round	= false;
